# The fonts the windows are drawn with come from these Debian packages: DejaVu Sans in
# fonts-dejavu-core, its condensed cut (the main windows' semi-condensed face and the
# Options window's condensed one) in fonts-dejavu-extra. The package depends on them, and
# the window tests see no other font: a face that a package does not bring fails a test
# there instead of being found among whatever else the machine has.
set(BROVANTA_FONT_PACKAGES fonts-dejavu-core fonts-dejavu-extra)

# brovanta_write_fonts_conf(FILE FONT_FILE...): a fontconfig configuration that finds only
# the given font files, with the system's rendering rules (hinting, aliases) as a desktop
# has them.
function(brovanta_write_fonts_conf conf)
  set(dirs "")
  set(accepted "")
  foreach(font IN LISTS ARGN)
    get_filename_component(dir ${font} DIRECTORY)
    list(APPEND dirs ${dir})
    string(APPEND accepted "      <glob>${font}</glob>\n")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(dir_lines "")
  foreach(dir IN LISTS dirs)
    string(APPEND dir_lines "  <dir>${dir}</dir>\n")
  endforeach()
  get_filename_component(cache ${conf} DIRECTORY)
  file(WRITE ${conf} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>
${dir_lines}  <cachedir>${cache}/cache</cachedir>
  <selectfont>
    <acceptfont>
${accepted}    </acceptfont>
    <rejectfont><glob>*</glob></rejectfont>
  </selectfont>
</fontconfig>
")
endfunction()

# BROVANTA_FONT_FILES: every font file of those packages, as dpkg lists them.
# BROVANTA_FONTS_CONF: the configuration that finds only them.
set(BROVANTA_FONT_FILES "")
execute_process(COMMAND dpkg -L ${BROVANTA_FONT_PACKAGES} OUTPUT_VARIABLE listed
                RESULT_VARIABLE listed_status ERROR_QUIET)
if(listed_status EQUAL 0)
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(path IN LISTS listed)
    if(path MATCHES "\\.(ttf|otf)$")
      list(APPEND BROVANTA_FONT_FILES ${path})
    endif()
  endforeach()
elseif(BROVANTA_GUI)
  message(FATAL_ERROR "The window tests draw with the fonts of ${BROVANTA_FONT_PACKAGES}: "
                      "install them (scripts/setup does)")
endif()
set(BROVANTA_FONTS_CONF ${CMAKE_BINARY_DIR}/fonts/fonts.conf)
brovanta_write_fonts_conf(${BROVANTA_FONTS_CONF} ${BROVANTA_FONT_FILES})
