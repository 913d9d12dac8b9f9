# Writes the rendered icon pictures into a C++ source as byte arrays, so that the program's
# windows carry the same icon as the desktop's menus without reading a file at run time.
#   cmake -DOUTPUT=file.inc -DPICTURES="16=a.png|32=b.png" -P embed-icons.cmake
string(REPLACE "|" ";" PICTURES "${PICTURES}")
set(text "// Generated from almiko.svg by the build; do not edit.\n")
set(rows "")
foreach(picture IN LISTS PICTURES)
  string(REPLACE "=" ";" parts "${picture}")
  list(GET parts 0 size)
  list(GET parts 1 file)
  file(READ "${file}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "constexpr unsigned char kIconPng${size}[] = {\n${bytes}};\n")
  string(APPEND rows "    {${size}, kIconPng${size}},\n")
endforeach()
string(APPEND text "constexpr TIconPicture kIconPictures[] = {\n${rows}};\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
