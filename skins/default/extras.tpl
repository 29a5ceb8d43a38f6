<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Extensions</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Extensions</td></tr>
<tr><td>
<content ExtrasColumns="2" NumIndexes="1" FirstIndex="3" IndexPrefix="<span class=num>" IndexSuffix="</span> ">
</td></tr>
<tr><td class=foot><a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a> &nbsp; <a href="/play.html" tvid="1" accesskey="1"><span class=num>1</span> Lecture</a> &nbsp; <a href="/about" tvid="2" accesskey="2"><span class=num>2</span> À propos</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
