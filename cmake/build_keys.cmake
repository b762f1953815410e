# Secret keys given to the build: the web-service envelope key (key id 40) and
# the engine database key. Given as 64 hex digits through the options below, or
# generated once per build tree and kept there, never in the repository. They
# are compiled in masked (xor a generated mask), as the runtime unmasks them.
set(KORVI_ENVELOPE_KEY "" CACHE STRING "Envelope key, 64 hex digits (generated when empty)")
set(KORVI_DATABASE_KEY "" CACHE STRING "Engine database key, 64 hex digits (generated when empty)")
mark_as_advanced(KORVI_ENVELOPE_KEY KORVI_DATABASE_KEY)

# A tree that starts another tree's stand-in (KORVI_TESTBED_PROGRAM) shares that
# tree's keys, so that the two speak the same envelope.
set(KORVI_KEY_DIR ${PROJECT_BINARY_DIR}/keys CACHE PATH "Folder of the build keys (another tree's to share them)")
file(MAKE_DIRECTORY ${KORVI_KEY_DIR})

function(korvi_random_hex out)
    execute_process(COMMAND openssl rand -hex 32 OUTPUT_VARIABLE hex
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT hex MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "openssl rand failed; cannot generate build keys")
    endif()
    set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Reads key <name> from its option, or from the build tree, generating it once.
function(korvi_build_key name option out)
    set(file ${KORVI_KEY_DIR}/${name}.key)
    if(option)
        string(TOLOWER "${option}" hex)
        if(NOT hex MATCHES "^[0-9a-f]+$" OR NOT hex MATCHES "^................................................................$")
            message(FATAL_ERROR "The ${name} key must be 64 hex digits")
        endif()
        file(WRITE ${file} ${hex})
    elseif(NOT EXISTS ${file})
        korvi_random_hex(hex)
        file(WRITE ${file} ${hex})
    endif()
    file(READ ${file} hex)
    string(STRIP "${hex}" hex)
    file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE)
    set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Writes "0x..,0x.." for the bytes of (key xor mask).
function(korvi_masked_bytes key mask out)
    set(bytes "")
    foreach(i RANGE 0 62 2)
        string(SUBSTRING ${key} ${i} 2 k)
        string(SUBSTRING ${mask} ${i} 2 m)
        math(EXPR v "0x${k} ^ 0x${m}" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND bytes ${v})
    endforeach()
    list(JOIN bytes ", " joined)
    set(${out} ${joined} PARENT_SCOPE)
endfunction()

korvi_build_key(mask "" KORVI_KEY_MASK_HEX)
korvi_build_key(envelope "${KORVI_ENVELOPE_KEY}" KORVI_ENVELOPE_KEY_HEX)
korvi_build_key(database "${KORVI_DATABASE_KEY}" KORVI_DATABASE_KEY_HEX)
korvi_masked_bytes(${KORVI_KEY_MASK_HEX} "0000000000000000000000000000000000000000000000000000000000000000" KORVI_KEY_MASK_BYTES)
korvi_masked_bytes(${KORVI_ENVELOPE_KEY_HEX} ${KORVI_KEY_MASK_HEX} KORVI_ENVELOPE_KEY_MASKED_BYTES)
korvi_masked_bytes(${KORVI_DATABASE_KEY_HEX} ${KORVI_KEY_MASK_HEX} KORVI_DATABASE_KEY_MASKED_BYTES)

# The stand-in reads the same envelope key from this file.
set(KORVI_ENVELOPE_KEY_FILE ${KORVI_KEY_DIR}/envelope.key)
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_keys.h.in ${PROJECT_BINARY_DIR}/generated/korvi_build/build_keys.h @ONLY)
