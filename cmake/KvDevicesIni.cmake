# "Devices.ini" beside the programs tells the launcher which program serves a device: section =
# manufacturer name, key = device-type name, value = the program's path. Each application folder
# registers its program (after add_executable). A program's path is written relative to the
# file's own folder, so a copied or installed program folder starts its own programs:
#
#   kv_register_device_program(Brokmar Pallas orlent-pallas)
#
# and devices/CMakeLists.txt, added after every application, writes the file from what was
# registered with kv_write_devices_ini.

function(kv_register_device_program manufacturer device target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kv_register_device_program: ${target} is not a target")
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_DEVICE_PROGRAMS "${manufacturer}|${device}|${target}")
endfunction()

# Writes `output` from the registered entries (one section per manufacturer, in the order they
# came); writes nothing when no program is registered. The paths are known at generate time.
function(kv_write_devices_ini output)
  get_property(entries GLOBAL PROPERTY KV_DEVICE_PROGRAMS)
  if(entries)
    kv_write_devices_ini_from("${output}" "${entries}")
  endif()
endfunction()

# The same from a list of "MANUFACTURER|DEVICE|TARGET" entries (the tests write their own).
function(kv_write_devices_ini_from output entries)
  set(manufacturers)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 manufacturer)
    list(APPEND manufacturers "${manufacturer}")
  endforeach()
  list(REMOVE_DUPLICATES manufacturers)
  get_filename_component(folder "${output}" DIRECTORY)
  set(content "")
  foreach(manufacturer IN LISTS manufacturers)
    string(APPEND content "[${manufacturer}]\n")
    foreach(entry IN LISTS entries)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 entryManufacturer)
      list(GET parts 1 device)
      list(GET parts 2 target)
      if(entryManufacturer STREQUAL manufacturer)
        string(APPEND content
          "${device}=$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${folder}>\n")
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT "${output}" CONTENT "${content}")
endfunction()
