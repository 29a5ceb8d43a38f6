<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<meta http-equiv="refresh" content="5;url=/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl">
<title>Quillstream - Lecture en cours</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=3 cellspacing=0 border=0>
<tr><td class=title height=48 valign=bottom colspan=2>Lecture en cours</td></tr>
<tr><td colspan=2><div class="clip status"><content Type="Status" StatusText="En lecture :"></div></td></tr>
<tr><td colspan=2 class=progress><content Type="Progress" ProgressWidth="560" ProgressColor="#d03020"></td></tr>
<tr><td width=50%><content Type="Seek" Dir="Backward" BackUrl="/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl" SeekBckPrefix="Reculer de (min) " SeekBckPostfix=""></td>
<td><content Type="Seek" Dir="Forward" BackUrl="/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl" SeekFwdPrefix="Avancer de (min) " SeekFwdPostfix=""></td></tr>
<tr><td colspan=2><content Type="Seek" Dir="Position" BackUrl="/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl" SeekPosPrefix="Aller à (h : min) " SeekPosSeparator=" : " SeekPosPostfix=""></td></tr>
<tr><td><a href="/control?pause" tvid="2" accesskey="2" focused><span class=num>2</span> Pause / reprise</a></td>
<td><a href="/control?stop" tvid="5" accesskey="5"><span class=num>5</span> Arrêter</a></td></tr>
<tr><td><a href="/play.html" tvid="1" accesskey="1"><span class=num>1</span> Commandes</a></td>
<td><a href="/list" tvid="9" accesskey="9"><span class=num>9</span> Dossiers</a></td></tr>
<tr><td><a href="/skin/playlist.tpl" tvid="3" accesskey="3"><span class=num>3</span> Liste de lecture</a></td>
<td><a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
<tr><td><content Type="SetBookmark" Text="Marque-page"></td>
<td><content Type="LyricsLink" Key="4" Text="<span class=num>4</span> Paroles de la chanson"></td></tr>
</table>
</td></tr></table>
</body>
</html>
