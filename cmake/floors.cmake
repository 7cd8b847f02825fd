# The floors of src/, kept by the configuration: a library that links, at any depth, a
# library it must not stops CMake with the chain that brings it in. Both codecs stand on
# the image library side by side; neither links the other, and the image library links
# no codec and no Qt.

# Fails when `target` links any of the libraries after it, directly or through others.
function(brovanta_refuse_links target)
  set(seen "")
  set(todo "${target}")
  set(via_${target} "${target}")
  while(NOT todo STREQUAL "")
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    if(NOT current STREQUAL target AND current IN_LIST ARGN)
      message(FATAL_ERROR "${target} must not link ${current} (${via_${current}})")
    endif()
    if(NOT TARGET "${current}")
      continue()
    endif()
    # A static library's private links show in its interface as $<LINK_ONLY:...>.
    if(current STREQUAL target)
      get_target_property(links "${current}" LINK_LIBRARIES)
    else()
      get_target_property(links "${current}" INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<" OR link IN_LIST seen)
        continue()
      endif()
      if(NOT DEFINED via_${link})
        set(via_${link} "${via_${current}} -> ${link}")
      endif()
      list(APPEND todo "${link}")
    endforeach()
  endwhile()
endfunction()

brovanta_refuse_links(brovanta_image brovanta_core Qt6::Core brovanta_jpeg JPEG::JPEG
                      brovanta_formats PkgConfig::OTHER_FORMATS GIF::GIF)
brovanta_refuse_links(brovanta_jpeg brovanta_formats PkgConfig::OTHER_FORMATS GIF::GIF)
brovanta_refuse_links(brovanta_formats brovanta_jpeg JPEG::JPEG)
