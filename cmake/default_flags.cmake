# The project's optimisation and debug defaults. Set as cache defaults before
# project(), they take the place of CMake's own, and flags a user gives
# (-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=...) or keeps in an existing cache stay as given.
# Line tables are all stack traces and sanitizer reports need; full debug
# information nearly doubles compile time.
foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING
        "${lang} flags for RelWithDebInfo builds")
    set(CMAKE_${lang}_FLAGS_DEBUG "-O0 -g1" CACHE STRING "${lang} flags for Debug builds")
endforeach()
