# Hardened by default, as distributions build their packages: stack protector, _FORTIFY_SOURCE in
# optimised builds, position-independent executables and full RELRO. A packager who passes their
# own compiler or linker flags (CMAKE_CXX_FLAGS or CMAKE_EXE_LINKER_FLAGS, which CMake takes from
# CXXFLAGS and LDFLAGS at the first configure, or CPPFLAGS in the environment) keeps exactly theirs.
option(KALVORIN_HARDEN "Add the usual hardening flags where no compiler or linker flags are given" ON)

set(KALVORIN_HARDENED OFF)
if(KALVORIN_HARDEN AND NOT CMAKE_CXX_FLAGS AND NOT CMAKE_EXE_LINKER_FLAGS AND NOT DEFINED ENV{CPPFLAGS})
    set(KALVORIN_HARDENED ON)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong)
    # Fortify checks need the optimiser's view of object sizes (glibc warns without it); the
    # sanitizers check the same calls themselves, and better.
    if(NOT KALVORIN_SANITIZE)
        add_compile_options(
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    add_link_options(LINKER:-z,relro,-z,now)
endif()
