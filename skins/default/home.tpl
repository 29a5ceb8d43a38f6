<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Accueil</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Quillstream</td></tr>
<tr><td>
<content Type="Favorites" FolderUrl="/list?path=" FileUrl="/play?" FavoritesColumns="2" NumIndexes="1" IndexPrefix="<span class=num>" IndexSuffix="</span>&nbsp; " EmptyEditLink="Ajouter des favoris">
</td></tr>
<tr><td>
<a href="/list">Parcourir les dossiers</a><br>
<a href="/status?NoMediaUrl=/skin/home.tpl&amp;StatusUrl=/skin/status.tpl">Lecture en cours</a><br>
<a href="/extras">Extras</a>
</td></tr>
<tr><td class=foot>Touches 1 à 9 : ouvrir un favori &nbsp; 0 : accueil</td></tr>
</table>
</td></tr></table>
<include numkeys.inc>
</body>
</html>
