# Quendrel::cli for a project that cross-compiles: this source tree built a
# second time, for the build machine, as an external project; only the CLI.
include(ExternalProject)

set(QUENDREL_HOST_BINARY_DIR ${PROJECT_BINARY_DIR}/host-cli)
set(QUENDREL_HOST_CLI ${QUENDREL_HOST_BINARY_DIR}/quendrel-cli${CMAKE_HOST_EXECUTABLE_SUFFIX})
ExternalProject_Add(quendrel_host_cli
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QUENDREL_HOST_BINARY_DIR}
  CMAKE_ARGS -DQUENDREL_CLI_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target quendrel-cli
  BUILD_BYPRODUCTS ${QUENDREL_HOST_CLI}
  # A changed source must reach the CLI; an unchanged CLI keeps its time, so
  # no header is made again for nothing.
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_executable(Quendrel::cli IMPORTED GLOBAL)
set_target_properties(Quendrel::cli PROPERTIES IMPORTED_LOCATION ${QUENDREL_HOST_CLI})
