# The data-file test runs the command itself.
foreach(t t_entities_datafile_test t_entities_pg_datafile_pg_test)
  if(TARGET ${t} AND TARGET gantro-create-data-file)
    target_compile_definitions(${t} PRIVATE GANTRO_CREATE_DATA_FILE_TOOL="$<TARGET_FILE:gantro-create-data-file>")
    add_dependencies(${t} gantro-create-data-file)
  endif()
endforeach()
