<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=middle>
<table width=640 cellpadding=3 cellspacing=0 border=0>
<tr><td align=center class=message><div class=outside>
<content Type="Message">
</div></td></tr>
<tr><td align=center class=foot><a href="/play.html" tvid="1" accesskey="1"><span class=num>1</span> Lecture</a> &nbsp; <a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
