# Run by "cmake --install": the desktop entry with the installed program's
# paths, so a desktop's launcher offers the program and its racing forms.
# In: ZRM_DESKTOP_IN, ZRM_BINDIR, ZRM_DATADIR (relative to the prefix).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# Quoted as the desktop entry's Exec key wants it (a prefix may hold blanks).
set(ZRM_EXEC "\"${CMAKE_INSTALL_PREFIX}/${ZRM_BINDIR}/zrm\"")
set(ZRM_ICON "${CMAKE_INSTALL_PREFIX}/${ZRM_DATADIR}/zrm/bitmaps/pombo.ico")
set(out "${root}/${ZRM_DATADIR}/applications/zrm.desktop")
message(STATUS "Installing: ${out}")
configure_file("${ZRM_DESKTOP_IN}" "${out}" @ONLY)
