<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Ajouter un fichier</title>
<include style.inc>
<style type="text/css">
td { font-size: 23px; padding: 2px; }
.num { width: 44px; text-align: right; }
.kind { width: 32px; }
.kind img[src=""] { visibility: hidden; }
.title { font-size: 28px; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<content Type="SetPath" Path="$HTTP_path" Page="$HTTP_page">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=44 valign=bottom>Ajouter un fichier</td></tr>
<tr><td class=foot><content Type="Location"></td></tr>
</table>
<table width=640 cellpadding=3 cellspacing=0 border=0>
<content Type="DirList" FolderUrl="/favedit/add_file?path=" FileUrl="/favedit/add_file?add_file=" HomeUrl="/favedit/add_file" NumIndexes="1" PageSize="10" UpOnEachPage="1" MaxSize="36" ItemPrefix="<tr><td class=num>$Index</td><td class=kind><img width=24 height=24 src='$Icon'></td><td>" ItemSuffix="</td></tr>" ParentIcon="/skin/images/kind-parent.gif" FolderIcon="/skin/images/kind-folder.gif" PlaylistIcon="/skin/images/kind-playlist.gif" VideoIcon="/skin/images/kind-video.gif" AudioIcon="/skin/images/kind-audio.gif" ImageIcon="/skin/images/kind-image.gif">
</table>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=foot><content Type="PageCount" PagesPrefix="Page " PageTotal="1" PagesSeparator=" / "> &nbsp; <a href="/favedit/add_file?path=prev">Précédente</a> &nbsp; <a href="/favedit/add_file?path=next">Suivante</a> &nbsp; <a href="/favedit">Favoris</a> &nbsp; <a href="/skin/home.tpl">Accueil</a></td></tr>
</table>
</td></tr></table>
<include numkeys.inc>
</body>
</html>
