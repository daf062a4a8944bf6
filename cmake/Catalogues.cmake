# Compiles every message catalogue po/<language>.po, checked, into
# <program folder>/locale/<language>/LC_MESSAGES/lumetra.mo, where the program looks for it.
# Without a po folder there are no catalogues, and the program speaks English.
find_program(LUMETRA_MSGFMT msgfmt REQUIRED)
file(GLOB LUMETRA_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(LUMETRA_MO_FILES)
foreach(po IN LISTS LUMETRA_PO_FILES)
  get_filename_component(language ${po} NAME_WE)
  set(folder ${LUMETRA_PROGRAM_DIR}/locale/${language}/LC_MESSAGES)
  add_custom_command(OUTPUT ${folder}/lumetra.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${LUMETRA_MSGFMT} --check -o ${folder}/lumetra.mo ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${language} message catalogue"
    VERBATIM)
  list(APPEND LUMETRA_MO_FILES ${folder}/lumetra.mo)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${LUMETRA_MO_FILES})
