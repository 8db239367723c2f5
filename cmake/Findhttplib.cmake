# cpp-httplib as Debian packages it: a pkg-config file and no CMake package of its own. Defines
# httplib::httplib, as the library's own CMake package would, so that a build can ask for it by
# find_package (and a packager can turn it off with CMAKE_DISABLE_FIND_PACKAGE_httplib).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(PC_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(httplib
    REQUIRED_VARS PC_HTTPLIB_LINK_LIBRARIES
    VERSION_VAR PC_HTTPLIB_VERSION)
if(httplib_FOUND AND NOT TARGET httplib::httplib)
    add_library(httplib::httplib ALIAS PkgConfig::PC_HTTPLIB)
endif()
