# The bundled scenarios (each .toml here) and their names in upper case. A save never writes over
# a bundled scenario: the game is told their names when ui/bundled_scenarios.cpp is compiled.
file(GLOB KV_SCENARIO_TOML CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.toml)
set(KV_BUNDLED)
foreach(t ${KV_SCENARIO_TOML})
  get_filename_component(n ${t} NAME_WE)
  string(TOUPPER ${n} N)
  list(APPEND KV_BUNDLED ${N})
endforeach()
list(JOIN KV_BUNDLED " " KV_BUNDLED)
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/bundled_scenarios.cpp PROPERTIES
  COMPILE_DEFINITIONS "KV_BUNDLED_SCENARIOS=\"${KV_BUNDLED}\"")
