# The release: the guides' examples against both builds, hostsim's version,
# the DLLs' version resources, the package as a user unpacks it, and two
# releases in two folders giving the same zip.
set(RELEASE_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(GUIDES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/guide.ja.md)

add_test(NAME release_guide_examples
  COMMAND ${RELEASE_TESTS}/guide_examples_test.sh $<TARGET_FILE:hostsim> $<TARGET_FILE:textsearch> ${GUIDES})
add_test(NAME release_guide_extractor
  COMMAND ${RELEASE_TESTS}/guide_extractor_test.sh $<TARGET_FILE:hostsim> $<TARGET_FILE:textsearch>)
add_test(NAME release_version
  COMMAND ${RELEASE_TESTS}/version_test.sh $<TARGET_FILE:hostsim> ${PROJECT_VERSION} ${PROJECT_COPYRIGHT})

# The Windows build and its package: in the tree that runs the Windows tests.
if(WINE_TESTS AND WINE_PROGRAM)
  # Two fresh Windows builds of the committed tree, one after the other.
  add_test(NAME release_reproducible COMMAND ${RELEASE_TESTS}/reproducible_test.sh)
  set_tests_properties(release_reproducible PROPERTIES TIMEOUT 1200)
  set(release_wine_run "${CMAKE_CURRENT_SOURCE_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix")
  add_test(NAME wine_release_guide_examples
    COMMAND ${RELEASE_TESTS}/guide_examples_test.sh "${release_wine_run} ${WINDOWS_BUILD_DIR}/hostsim.exe"
            ${WINDOWS_BUILD_DIR}/textsearch.dll ${GUIDES})
  add_test(NAME wine_release_version
    COMMAND ${RELEASE_TESTS}/version_test.sh "${release_wine_run} ${WINDOWS_BUILD_DIR}/hostsim.exe"
            ${PROJECT_VERSION} ${PROJECT_COPYRIGHT} ${WINDOWS_BUILD_DIR}/textsearch.dll ${WINDOWS_BUILD_DIR}/folderpicker.dll
            ${WINDOWS_BUILD_DIR}/hostsim.exe)
  add_test(NAME wine_release_package
    COMMAND ${RELEASE_TESTS}/package_test.sh ${CMAKE_BINARY_DIR}/wineprefix ${PROJECT_VERSION} ${PROJECT_COPYRIGHT})
  set_tests_properties(wine_release_guide_examples wine_release_version wine_release_package
    PROPERTIES FIXTURES_REQUIRED wine)
  set_tests_properties(wine_release_package PROPERTIES TIMEOUT 900)
endif()
