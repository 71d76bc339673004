# Helpers that keep every kit's and every test folder's CMakeLists.txt to a few lines.

# tf_add_kit(NAME <target> [LIBS <libs...>] [PKG <pkg-config modules...>])
# A static library of every .cpp in the calling folder; headers are included as
# <Folder/Header.h> from the source root.
function(tf_add_kit)
  cmake_parse_arguments(KIT "" "NAME" "LIBS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A kit whose sources have not come yet is an interface target, so that the kits
  # above it can already name it.
  if(sources)
    add_library(${KIT_NAME} STATIC ${sources} ${headers})
    set(scope PUBLIC)
  else()
    add_library(${KIT_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${KIT_NAME} ${scope} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${KIT_NAME} ${scope} ${KIT_LIBS})
  foreach(pkg IN LISTS KIT_PKG)
    string(MAKE_C_IDENTIFIER ${pkg} pkgid)
    if(NOT TARGET PkgConfig::${pkgid})
      pkg_check_modules(${pkgid} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${KIT_NAME} ${scope} PkgConfig::${pkgid})
  endforeach()
endfunction()

# tf_add_test(NAME <exe> LABEL <area> SOURCES <files...> LIBS <libs...> [GUI])
# One GoogleTest program; each test case becomes a CTest test carrying the area label.
# GUI tests get a QGuiApplication on the offscreen platform, the others a QCoreApplication;
# the test main sets the platform, the private font configuration and the resources folder.
function(tf_add_test)
  cmake_parse_arguments(T "GUI" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE tf_gui_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE tf_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    TF_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_LABEL}:"
    PROPERTIES LABELS ${T_LABEL})
endfunction()
