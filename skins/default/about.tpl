<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - À propos</title>
<include style.inc>
<style type="text/css">
.report { width: 640px; height: 400px; overflow: hidden; font-size: 20px; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=660 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=56 valign=bottom>À propos de Quillstream</td></tr>
<tr><td><div class=report>
<content Type="About">
</div></td></tr>
<tr><td class=foot><a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a> &nbsp; <a href="/extras" tvid="1" accesskey="1"><span class=num>1</span> Extensions</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
