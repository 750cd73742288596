# What each GoogleTest binary's whole run costs in seconds (all its shards together, sanitizer
# build, two tests per core on a loaded machine). ctest starts the tests of highest COST first:
# without it a fresh build directory runs them in the order they are declared, and the long
# line-test binaries, declared last, would start last and leave the other slots idle at the
# end of the run. Only the order follows from these figures, so rough ones do: a binary not
# listed costs 0 and starts after the listed ones. Once a build directory has run its tests,
# ctest orders by the times it measured itself.
set(KV_TEST_COSTS
  jvp_tests=850
  level38900_tests=730
  jvp2xr_tests=670
  glmx_tests=630
  jvp2_tests=590
  pallas_tests=520
  jvp4000_tests=270
  level38900_ui_tests=200
  hartsim_server_tests=130
  glmx_ui_tests=130
  jvp4000_ui_tests=125
  jvp_ui_tests=110
  jvp2xr_ui_tests=105
  hartio_tests=100
  launcher_tests=80
  launcher_ui_tests=55
  devices_tests=50
  pallas_ui_tests=40
  jvp2_ui_tests=30
  appkit_tests=30
  devframework_tests=30
  appkit_ui_tests=25
  hartsim_tests=15
  devframework_ui_tests=15
  platform_tests=10)

# kv_test_cost(<target> <out-var>): the COST of one of `target`'s KV_TEST_SHARDS shards.
function(kv_test_cost target out)
  set(cost 0)
  foreach(entry IN LISTS KV_TEST_COSTS)
    if(entry MATCHES "^${target}=([0-9]+)$")
      math(EXPR cost "${CMAKE_MATCH_1} / ${KV_TEST_SHARDS}")
    endif()
  endforeach()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()
