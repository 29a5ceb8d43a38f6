<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
<title>Quillstream - Ajouter un dossier</title>
<include style.inc>
</head>
<body bgcolor="#0b1a33" text="#ffffff" link="#ffffff" vlink="#ffffff">
<table width=720 height=576 cellpadding=0 cellspacing=0 border=0><tr><td align=center valign=top>
<table width=640 cellpadding=4 cellspacing=0 border=0>
<tr><td class=title height=64 valign=bottom>Ajouter un dossier</td></tr>
<tr><td class=foot>Choisissez le dossier à ajouter aux favoris</td></tr>
<tr><td>
<content Type="SpecialFolders" FolderUrl="/favedit/add_folder?path=" MyVideo="Vidéos" MyMusic="Musique" MyPictures="Images" MyDocuments="Documents">
<content Type="DrivesList" FolderUrl="/favedit/add_folder?path=" DrivesColumns="3">
</td></tr>
<tr><td class=foot><a href="/favedit" tvid="9" accesskey="9"><span class=num>9</span> Favoris</a> &nbsp; <a href="/skin/home.tpl" tvid="0" accesskey="0"><span class=num>0</span> Accueil</a></td></tr>
</table>
</td></tr></table>
</body>
</html>
