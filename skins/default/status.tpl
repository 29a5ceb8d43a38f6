<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<meta http-equiv="refresh" content="5;url=/status">
<title>Quillstream - Lecture en cours</title>
<include style.inc>
<style type="text/css">
p { margin: 0; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Lecture en cours</td></tr>
<tr><td><content Type="Status" StatusText="En lecture :"></td></tr>
<tr><td><content Type="Progress" ProgressWidth="560" ProgressColor="#d03020"></td></tr>
<tr><td><table cellpadding=6 cellspacing=0 border=0><tr>
<td><content Type="Seek" Dir="Backward" BackUrl="/status" SeekBckPrefix="Reculer de (s) " SeekBckPostfix=""></td>
<td><content Type="Seek" Dir="Forward" BackUrl="/status" SeekFwdPrefix="Avancer de (s) " SeekFwdPostfix=""></td>
</tr><tr>
<td colspan=2><content Type="Seek" Dir="Position" BackUrl="/status" SeekPosPrefix="Aller à (h : min) " SeekPosSeparator=" : " SeekPosPostfix=""></td>
</tr></table></td></tr>
<tr><td>
<a focused href="/control?pause">Pause / reprise</a> &nbsp; <a href="/control?stop">Arrêt</a> &nbsp; <content Type="SetBookmark" Text="Marque-page">
</td></tr>
<tr><td class=foot><a href="/list">Retour aux dossiers</a> &nbsp; <a href="/skin/home.tpl">Accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
