<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Confirmation</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=middle>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td align=center class=title>Confirmation</td></tr>
<content Type="Message">
<tr><td align=center><a href="/skin/home.tpl" tvid="0" accesskey="0" focused><span class=num>0</span> Non, retour à l'accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
