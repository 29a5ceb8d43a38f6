<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Dossiers</title>
<include style.inc>
<style type="text/css">
.entries { table-layout: fixed; }
.entries td { font-size: 22px; padding: 1px 2px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.entries td.num { text-align: right; }
.entries td.kind { padding: 0 4px; }
.entries td.kind img[src=""] { visibility: hidden; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<content Type="SetPath" Path="$HTTP_path" Page="$HTTP_page">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=2 cellspacing=0 border=0>
<tr><td class=title height=44 valign=bottom>Dossiers</td></tr>
<tr><td class=foot><div class=clip><content Type="Location"></div></td></tr>
</table>
<table class=entries width=640 cellpadding=1 cellspacing=0 border=0>
<colgroup><col width=40><col width=32><col width=568></colgroup>
<content Type="DirList" FolderUrl="/list?path=" FileUrl="/play?" HomeUrl="/skin/home.tpl" NumIndexes="1" PageSize="10" UpOnEachPage="1" MaxSize="36" AllowPlugins="1" Slideshow="1" SlideshowText="Diaporama des photos" SlideshowIcon="/skin/images/kind-slideshow.gif" Navigation="1" PrevButton="prev" NextButton="next" PrevText="Précédente" NextText="Suivante" PrevIcon="/skin/images/prev.gif" NextIcon="/skin/images/next.gif" ItemPrefix="<tr><td class=num>$Index</td><td class=kind><img width=24 height=24 src='$Icon'></td><td>" ItemSuffix="</td></tr>" ParentIcon="/skin/images/kind-parent.gif" FolderIcon="/skin/images/kind-folder.gif" PlaylistIcon="/skin/images/kind-playlist.gif" VideoIcon="/skin/images/kind-video.gif" AudioIcon="/skin/images/kind-audio.gif" ImageIcon="/skin/images/kind-image.gif">
</table>
<table width=640 cellpadding=2 cellspacing=0 border=0>
<tr><td class=foot><a href="/skin/home.tpl">Accueil</a> &nbsp; <a href="/list?action=up">Dossier parent</a> &nbsp; <a href="/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl">Lecture en cours</a></td></tr>
</table>
</td></tr></table>
<include numkeys.inc>
</body>
</html>
