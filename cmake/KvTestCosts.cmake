# What each GoogleTest binary's whole run costs in seconds (all its shards together, sanitizer
# build, sixteen tests at once on two cores). ctest starts the tests of highest COST first:
# without it a fresh build directory runs them in the order they are declared, and the long
# line-test binaries, declared last, would start last and leave the other slots idle at the
# end of the run. Only the order follows from these figures, so rough ones do: a binary not
# listed costs 0 and starts after the listed ones. Once a build directory has run its tests,
# ctest orders by the times it measured itself.
set(KV_TEST_COSTS
  jvp_tests=790
  jvp2_tests=630
  glmx_tests=600
  jvp2xr_tests=500
  pallas_tests=470
  level38900_tests=450
  jvp4000_tests=240
  hartio_tests=190
  level38900_ui_tests=160
  jvp4000_ui_tests=140
  jvp_ui_tests=105
  glmx_ui_tests=105
  jvp2xr_ui_tests=100
  hartsim_server_tests=80
  launcher_tests=75
  jvp2_ui_tests=55
  launcher_ui_tests=50
  pallas_ui_tests=70
  devices_tests=40
  hartsim_tests=30
  appkit_ui_tests=30
  devframework_tests=30
  devframework_ui_tests=20
  appkit_tests=20
  platform_tests=15)

# A binary runs as KV_TEST_SHARDS shards for each started this many seconds of its whole run
# (790 s: three times as many): its shards are the longest tests of the run, and the run cannot
# end before they do.
set(KV_TEST_LONG_RUN 300)

# kv_test_shards(<target> <shards-var> <cost-var>): how many shards `target` runs as, and the
# COST of one of them.
function(kv_test_shards target shards_out cost_out)
  set(total 0)
  foreach(entry IN LISTS KV_TEST_COSTS)
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(total ${CMAKE_MATCH_1})
    endif()
  endforeach()
  math(EXPR runs "(${total} + ${KV_TEST_LONG_RUN} - 1) / ${KV_TEST_LONG_RUN}")
  math(EXPR shards "${KV_TEST_SHARDS} * ${runs}")
  if(shards LESS KV_TEST_SHARDS)
    set(shards ${KV_TEST_SHARDS})
  endif()
  math(EXPR cost "${total} / ${shards}")
  set(${shards_out} ${shards} PARENT_SCOPE)
  set(${cost_out} ${cost} PARENT_SCOPE)
endfunction()
