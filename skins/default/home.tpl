<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Accueil</title>
<include style.inc>
<style type="text/css">
.clock { font-size: 28px; color: #9fb8e0; }
.places td { font-size: 20px; padding: 1px 3px; }
.places p { margin: 0; }
.places a { display: inline-block; max-width: 180px; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; vertical-align: bottom; }
.drives a { max-width: 215px; }
</style>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Quillstream</td><td class=clock align=right valign=bottom><content Type="Clock"></td></tr>
<tr><td colspan=2>
<a href="/list?path=~" tvid="7" accesskey="7"><span class=num>7</span>&nbsp; Parcourir les dossiers</a><br>
<a href="/status?NoMediaUrl=/skin/home.tpl&amp;StatusUrl=/skin/status.tpl" tvid="8" accesskey="8"><span class=num>8</span>&nbsp; Lecture en cours</a><br>
<a href="/extras" tvid="9" accesskey="9"><span class=num>9</span>&nbsp; Extensions</a><br>
<a href="/cdda" tvid="0" accesskey="0"><span class=num>0</span>&nbsp; CD Audio</a>
</td></tr>
<tr><td colspan=2>
<content Type="Favorites" FolderUrl="/list?path=" FileUrl="/play?" FavoritesColumns="2" NumIndexes="1" LastIndex="6" IndexPrefix="<span class=num>" IndexSuffix="</span>&nbsp; " EmptyEditLink="Ajouter des favoris">
<br><a href="/favedit">Modifier les favoris</a>
</td></tr>
<tr><td colspan=2><table class=places width=100% cellpadding=0 cellspacing=0 border=0><tr>
<td valign=top width=30%><span class=foot>Mes dossiers</span>
<content Type="SpecialFolders" MyVideo="Vidéos" MyMusic="Musique" MyPictures="Images" MyDocuments="Documents" FolderUrl="/list?path=">
</td>
<td valign=top class=drives><span class=foot>Disques</span>
<content Type="DrivesList" DrivesColumns="2" FolderUrl="/list?path=">
</td>
</tr></table></td></tr>
<tr><td class=foot colspan=2>1 à 6 : favoris &nbsp; 7 : dossiers &nbsp; 8 : lecture en cours &nbsp; 9 : extensions</td></tr>
</table>
</td></tr></table>
<a href="/list?numkey=1" tvid="1" accesskey="1"></a><a href="/list?numkey=2" tvid="2" accesskey="2"></a><a href="/list?numkey=3" tvid="3" accesskey="3"></a><a href="/list?numkey=4" tvid="4" accesskey="4"></a><a href="/list?numkey=5" tvid="5" accesskey="5"></a><a href="/list?numkey=6" tvid="6" accesskey="6"></a>
</body>
</html>
