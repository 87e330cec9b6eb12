# The scripts around the build: the package sets of `make run` and `make
# check`, what each target builds, and the pair chooser's arguments.
foreach(scenario install-deps-run install-deps-check install-deps-usage make-run make-check choose-pairs-usage)
  add_test(NAME scripts.${scenario}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scripts_test.sh ${scenario} ${CMAKE_SOURCE_DIR})
  set_tests_properties(scripts.${scenario} PROPERTIES LABELS scripts TIMEOUT 60)
endforeach()
