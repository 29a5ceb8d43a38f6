<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - DVD</title>
<include style.inc>
<style type="text/css">
td { font-size: 22px; padding: 2px; }
input { font-size: 22px; }
.choices { height: 300px; overflow: auto; }
.start br { display: none; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=56 valign=bottom><content Title="1" TitlePrefix="DVD :" DefaultTitle="DVD"></td></tr>
</table>
<form method=get action="/dvd">
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=foot width=50%>Langue</td><td class=foot>Sous-titres</td></tr>
<tr><td valign=top><div class=choices><content Languages="1"></div></td>
<td valign=top><div class=choices><content SubTitles="1"></div></td></tr>
<tr><td colspan=2 class=start><content Start="1" StartText="Lecture"></td></tr>
</table>
</form>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=foot>Titres : <content TitleList="1"></td></tr>
<tr><td class=foot><a href="/list">Retour aux dossiers</a> &nbsp; <a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
