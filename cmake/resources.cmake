# Resource script: icon, version, manifest, and every asset as RCDATA named
# after its upper-cased file name (the runtime looks pictures and sounds up so).
file(GLOB ORAVIX_ASSET_FILES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/assets/*.wav
     ${PROJECT_SOURCE_DIR}/assets/*.gif
     ${PROJECT_SOURCE_DIR}/assets/*.ico)
set(_rc "#include <winver.h>\n")
# The program's icon in every size Windows asks for, 16 to 256 pixels.
string(APPEND _rc "1 ICON \"${PROJECT_SOURCE_DIR}/assets/200/program.ico\"\n")
string(APPEND _rc "1 24 \"${PROJECT_SOURCE_DIR}/cmake/oravix.manifest\"\n")
foreach(f IN LISTS ORAVIX_ASSET_FILES)
    get_filename_component(n ${f} NAME)
    string(TOUPPER ${n} N)
    string(APPEND _rc "${N} RCDATA \"${f}\"\n")
endforeach()
# The pictures drawn for 150 % and 200 %: assets/150/x.gif is "X.150.GIF".
foreach(set 150 200)
    file(GLOB _set_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/${set}/*.gif ${PROJECT_SOURCE_DIR}/assets/${set}/*.ico)
    foreach(f IN LISTS _set_files)
        get_filename_component(stem ${f} NAME_WLE)
        get_filename_component(ext ${f} LAST_EXT)
        string(TOUPPER "${stem}.${set}${ext}" N)
        string(APPEND _rc "${N} RCDATA \"${f}\"\n")
        list(APPEND ORAVIX_ASSET_FILES ${f})
    endforeach()
endforeach()
string(APPEND _rc [=[
VS_VERSION_INFO VERSIONINFO
FILEVERSION 4,1,0,0
PRODUCTVERSION 4,1,0,0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "080404B0"
    BEGIN
      VALUE "CompanyName", "Oravix"
      VALUE "FileDescription", "Oravix"
      VALUE "FileVersion", "V0401"
      VALUE "InternalName", "oravix"
      VALUE "OriginalFilename", "oravix.exe"
      VALUE "ProductName", "Oravix"
      VALUE "ProductVersion", "V0401"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0804, 1200
  END
END
]=])
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/oravix.rc CONTENT "${_rc}" @ONLY)
set(ORAVIX_RESOURCES ${CMAKE_BINARY_DIR}/oravix.rc)
set_source_files_properties(${ORAVIX_RESOURCES} PROPERTIES OBJECT_DEPENDS "${ORAVIX_ASSET_FILES};${PROJECT_SOURCE_DIR}/cmake/oravix.manifest")
