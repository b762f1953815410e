# Installs the build tree into WORK/prefix, then configures, builds and runs the
# hosts of engine/api/tests/install_host against that copy alone.
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> -DWORK=<scratch folder>
#         -DGENERATOR=<generator> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -P check_install_tree.cmake
foreach(required BUILD SOURCE WORK GENERATOR C_COMPILER CXX_COMPILER)
    if(NOT ${required})
        message(FATAL_ERROR "check_install_tree.cmake needs -D${required}=...")
    endif()
endforeach()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
run("configure of the hosts" ${CMAKE_COMMAND} -S ${SOURCE}/engine/api/tests/install_host -B ${WORK}/host
    -G ${GENERATOR} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${WORK}/prefix -DKORVI_TESTS=${SOURCE}/engine/api/tests)
run("build of the hosts" ${CMAKE_COMMAND} --build ${WORK}/host)
run("the C host" ${WORK}/host/c_host_program)
run("the C++ host" ${WORK}/host/cpp_host)
message(STATUS "hosts built and run against the installed engine")
