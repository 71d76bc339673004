# Helpers that keep every kit's and every test folder's CMakeLists.txt to a few lines.

# The sources and headers of the kit in the calling folder: every file below it, in
# whatever folder by concern, except those of a nested kit (a subfolder with its own
# CMakeLists.txt, such as ZVGraphicsKit/ZVGPUKit), which is a target of its own.
function(tf_kit_files out_sources out_headers)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(nested_list IN LISTS nested_lists)
    get_filename_component(nested ${nested_list} DIRECTORY)
    foreach(kind sources headers)
      set(kept)
      foreach(file IN LISTS ${kind})
        cmake_path(IS_PREFIX nested ${file} inside)
        if(NOT inside)
          list(APPEND kept ${file})
        endif()
      endforeach()
      set(${kind} ${kept})
    endforeach()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_headers} ${headers} PARENT_SCOPE)
endfunction()

# tf_add_kit(NAME <target> [LIBS <libs...>] [PKG <modules...>]
#            [PRIVATE_LIBS <libs...>] [PRIVATE_PKG <modules...>])
# A static library of every .cpp below the calling folder (nested kits excepted).
# Headers are included by their path from the source root, which is the only include
# folder a kit gives: <ZVGraphicsKit/Paths/ZVBezierPath.h>. LIBS and PKG are what the
# kit's headers show (public); PRIVATE_LIBS and PRIVATE_PKG what only its sources use.
function(tf_add_kit)
  cmake_parse_arguments(KIT "" "NAME" "LIBS;PKG;PRIVATE_LIBS;PRIVATE_PKG" ${ARGN})
  tf_kit_files(sources headers)
  # A kit whose sources have not come yet is an interface target, so that the kits
  # above it can already name it.
  if(sources)
    add_library(${KIT_NAME} STATIC ${sources} ${headers})
    tf_precompile(${KIT_NAME})
    set(scope PUBLIC)
    set(private_scope PRIVATE)
  else()
    add_library(${KIT_NAME} INTERFACE)
    set(scope INTERFACE)
    set(private_scope INTERFACE)
  endif()
  target_include_directories(${KIT_NAME} ${scope} ${PROJECT_SOURCE_DIR})
  # The kit's initialiser, <Name>Initialize() in <Kit>/<Name>Initialize.h, when it has
  # one: the test programs call it (see tf_add_test).
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${KIT_NAME}Initialize.h)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${KIT_NAME} PROPERTIES
      TF_INITIALIZE ${KIT_NAME}Initialize
      TF_INITIALIZE_HEADER ${folder}/${KIT_NAME}Initialize.h)
  endif()
  target_link_libraries(${KIT_NAME} ${scope} ${KIT_LIBS})
  target_link_libraries(${KIT_NAME} ${private_scope} ${KIT_PRIVATE_LIBS})
  foreach(pkg IN LISTS KIT_PKG KIT_PRIVATE_PKG)
    string(MAKE_C_IDENTIFIER ${pkg} pkgid)
    if(NOT TARGET PkgConfig::${pkgid})
      pkg_check_modules(${pkgid} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    if(pkg IN_LIST KIT_PKG)
      target_link_libraries(${KIT_NAME} ${scope} PkgConfig::${pkgid})
    else()
      target_link_libraries(${KIT_NAME} ${private_scope} PkgConfig::${pkgid})
    endif()
  endforeach()
endfunction()

# The label of the tests in the calling folder: its path below tests/, the kit part
# shortened (Platform/Core -> platform.core, ZVGraphicsKit/Paths -> graphics.paths,
# ZVGraphicsKit/ZVGPUKit/Filters -> gpu.filters, ZVFoundation/XML -> foundation.xml,
# Application/Vectorsmith -> application.vectorsmith).
function(tf_test_label out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(kit_and_short
      "ZVGraphicsKit/ZVGPUKit=gpu" "ZVGraphicsKit/ZVInstantAlphaProcessor=instantalpha"
      "ZVGraphicsKit=graphics" "ZVFoundation=foundation" "ZVAppKit=appkit"
      "ZVDodudKit/Model=model" "ZVDodudKit=dodud" "crash-reporter=crash")
    string(REPLACE "=" ";" pair "${kit_and_short}")
    list(GET pair 0 kit)
    list(GET pair 1 short)
    string(REGEX REPLACE "^${kit}(/|$)" "${short}\\1" folder "${folder}")
  endforeach()
  string(REPLACE "/" "." label "${folder}")
  string(TOLOWER "${label}" label)
  set(${out} ${label} PARENT_SCOPE)
endfunction()

# tf_add_test(NAME <exe> SOURCES <files...> LIBS <libs...> [GUI | WIDGETS] [CONCURRENCY])
# One GoogleTest program; each test case becomes a CTest test named <label>:<Suite>.<Case>
# and labelled after the folder (tf_test_label). Every program links the shared helpers
# (tests/support). GUI tests get a QGuiApplication on the offscreen platform, WIDGETS
# tests a QApplication (on two offscreen screens, of device pixel ratios 1 and 2), the
# others a QCoreApplication; the test main sets the platform,
# the private font configuration and the resources folder, and runs the initialisers of
# the kits in LIBS (tfInitializeKits, generated here) as the application does at start-up.
function(tf_add_test)
  cmake_parse_arguments(T "GUI;WIDGETS;CONCURRENCY" "NAME" "SOURCES;LIBS" ${ARGN})
  tf_test_label(label)
  set(includes "")
  set(calls "")
  foreach(lib IN LISTS T_LIBS)
    if(TARGET ${lib})
      get_target_property(initialize ${lib} TF_INITIALIZE)
      if(initialize)
        get_target_property(header ${lib} TF_INITIALIZE_HEADER)
        string(APPEND includes "#include <${header}>\n")
        string(APPEND calls "    ${initialize}();\n")
      endif()
    endif()
  endforeach()
  set(initializer ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}Initialize.cpp)
  file(CONFIGURE OUTPUT ${initializer} @ONLY CONTENT
    "// Generated by tf_add_test: the initialisers of the kits this test program links.\n@includes@\nvoid tfInitializeKits()\n{\n@calls@}\n")
  add_executable(${T_NAME} ${T_SOURCES} ${initializer})
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE tf_widgets_test_main)
  elseif(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE tf_gui_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE tf_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE tf_test_support ${T_LIBS})
  tf_test_compile_options(${T_NAME})
  if(TOONFOLD_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM tf_test_pch)
  endif()
  # Programs with tests of work on several threads belong to the target that builds
  # them alone and to the list of programs the thread-sanitizer stage runs
  # (tests/CMakeLists.txt writes it).
  if(T_CONCURRENCY)
    add_dependencies(concurrency_tests ${T_NAME})
    set_property(GLOBAL APPEND PROPERTY TF_CONCURRENCY_PROGRAMS "$<TARGET_FILE:${T_NAME}>")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${label}:"
    PROPERTIES LABELS ${label})
endfunction()
