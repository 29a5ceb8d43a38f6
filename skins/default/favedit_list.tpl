<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Favoris</title>
<include style.inc>
<style type="text/css">
.list { height: 340px; overflow: auto; }
.list td { font-size: 21px; padding: 2px 4px; }
.list a { padding: 0 6px; }
.menu td { font-size: 22px; padding: 2px 4px; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Favoris</td></tr>
<tr><td><div class=list>
<content Type="FavoritesEditor" SymbolsWidth="290" DeleteText="Supprimer" UpText="Monter" DownText="Descendre" EmptyText="Aucun favori pour l'instant : ajoutez-en avec les touches 1 à 3.">
</div></td></tr>
<tr><td><table class=menu width=640 cellpadding=0 cellspacing=0 border=0>
<tr><td><a href="/favedit/add_folder" tvid="1" accesskey="1"><span class=num>1</span> Ajouter un dossier</a></td><td><a href="/favedit/edit_icons?action=add" tvid="4" accesskey="4"><span class=num>4</span> Ajouter les icônes</a></td></tr>
<tr><td><a href="/favedit/add_file" tvid="2" accesskey="2"><span class=num>2</span> Ajouter un fichier</a></td><td><a href="/favedit/edit_icons?action=delete" tvid="5" accesskey="5"><span class=num>5</span> Retirer les icônes</a></td></tr>
<tr><td><a href="/favedit/add_plugin" tvid="3" accesskey="3"><span class=num>3</span> Ajouter une page</a></td><td><a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
</table></td></tr>
</table>
</td></tr></table>
</body>
</html>
