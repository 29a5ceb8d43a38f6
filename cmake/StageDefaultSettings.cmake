# cmake -DSOURCE=<default settings> -DTARGET=<program folder> -P StageDefaultSettings.cmake
#
# Puts the default settings file in the program folder only where there is
# none: the settings a user made there are never replaced. The file holds
# VLC's password once the program runs, so it is the owner's alone.
get_filename_component(name ${SOURCE} NAME)
if(NOT EXISTS ${TARGET}/${name})
  file(COPY ${SOURCE} DESTINATION ${TARGET} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
