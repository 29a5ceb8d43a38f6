<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Guide Télé</title>
<style type="text/css">
body { background-color: #0b1a33; color: #ffffff; font-family: Arial, Helvetica, sans-serif; font-size: 20px; margin: 0; }
a { color: #ffffff; text-decoration: none; }
a:focus, a[focused] { color: #ffd21f; }
td { font-size: 16px; padding: 2px; }
p { font-size: 24px; font-weight: bold; color: #ffd21f; margin: 4px; }
.grid { width: 680px; height: 470px; overflow: auto; }
.num { color: #ffd21f; font-weight: bold; }
.foot { font-size: 20px; color: #9fb8e0; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<div class=grid>
<content Type="TVListings">
</div>
<table width=680 cellpadding=4 cellspacing=0 border=0><tr><td class=foot>
<a href="/wait?/guidetele?prev" tvid="4" accesskey="4"><span class=num>4</span> Plus tôt</a> &nbsp;
<a href="/wait?/guidetele?next" tvid="6" accesskey="6" focused><span class=num>6</span> Plus tard</a> &nbsp;
<a href="/extras" tvid="9" accesskey="9"><span class=num>9</span> Extras</a> &nbsp;
<a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a>
</td></tr></table>
</td></tr></table>
</body>
</html>
