# Man pages go out gzip-compressed at the highest level and without name or
# time stamp, as Debian's policy asks and lintian checks; man reads them so
# in any prefix.
find_program(GZIP_PROGRAM gzip REQUIRED)

# Compresses `page` (a file in the build or source tree, made by `depends`
# when generated) and installs it into man page section `section`.
function(morvel_install_man_page page section)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${compressed}
    DEPENDS ${page} ${arg_DEPENDS}
    COMMENT "Compressing the man page ${name}"
    VERBATIM)
  add_custom_target(${name}-gz ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
