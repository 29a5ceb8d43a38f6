<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Signets</title>
<include style.inc>
<style type="text/css">
.list { height: 392px; overflow: auto; }
.list td { font-size: 22px; padding: 3px 6px; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Signets</td></tr>
<tr><td><div class=list>
<content Type="Bookmarks" Header="<table width=620 cellpadding=0 cellspacing=0 border=0>" BookmarkPrefix="<tr>" BookmarkSuffix="</tr>" ItemPrefix="<td>" ItemSuffix="</td>" PlayText="Reprendre" DeleteText="Supprimer" DeleteBackUrl="/bookmark%3Faction%3Dlist" NoBookmarkText="Aucun signet.<br><br>Pendant une lecture, le lien Marque-page de la page Lecture en cours en ajoute un." Footer="</table>">
</div></td></tr>
<tr><td class=foot><a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a> &nbsp; <a href="/play.html" tvid="1" accesskey="1"><span class=num>1</span> Lecture</a> &nbsp; <a href="/extras" tvid="9" accesskey="9"><span class=num>9</span> Extensions</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
