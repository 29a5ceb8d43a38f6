<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Arrêt du PC</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=middle>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td align=center class=title>Arrêt du PC</td></tr>
<tr><td align=center class=message>Voulez-vous vraiment éteindre le PC ?</td></tr>
<tr><td align=center><a href="/shutdown?confirmed&amp;token=$token" tvid="1" accesskey="1"><span class=num>1</span> Oui, éteindre le PC</a></td></tr>
<tr><td align=center><a href="/shutdown?hibernate&amp;token=$token" tvid="2" accesskey="2"><span class=num>2</span> Mettre en veille</a></td></tr>
<tr><td align=center><a href="/shutdown?screenoff&amp;token=$token" tvid="3" accesskey="3"><span class=num>3</span> Eteindre l'écran</a></td></tr>
<tr><td align=center><a href="/skin/home.tpl" tvid="0" accesskey="0" focused><span class=num>0</span> Non, retour à l'accueil</a></td></tr>
<tr><td align=center class=foot><a href="/extras" tvid="9" accesskey="9"><span class=num>9</span> Extensions</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
