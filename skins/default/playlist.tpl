<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Liste de lecture</title>
<include style.inc>
<style type="text/css">
.items { width: 632px; height: 408px; overflow-y: auto; overflow-x: hidden; font-size: 21px; line-height: 27px; white-space: nowrap; }
.items p { margin: 0; color: #9fb8e0; overflow: hidden; text-overflow: ellipsis; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=3 cellspacing=0 border=0>
<tr><td class=title height=48 valign=bottom>Liste de lecture</td></tr>
<tr><td><div class=items><content Type="Playlist" BackUrl="/skin/playlist.tpl"></div></td></tr>
<tr><td class=foot>1 à 9 : jouer &nbsp; <a href="/play.html">Commandes</a> &nbsp; <a href="/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl">État de la lecture</a> &nbsp; <a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
