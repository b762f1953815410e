# Secret keys given to the build: the web-service key of key id 40 and the engine
# database key, given through the options below or generated once per build tree
# and kept there, never in the repository. The web service knows key id 40 by one
# secret, the service key text; the engine's 32-byte envelope key is its SHA-256.
# Both keys are compiled in masked (xor a generated mask), as the runtime unmasks them.
set(KORVI_SERVICE_KEY_TEXT "" CACHE STRING "Web-service key text of key id 40 (generated when empty)")
set(KORVI_ENVELOPE_KEY "" CACHE STRING "Envelope key, 64 hex digits (the SHA-256 of the service key text when empty)")
set(KORVI_DATABASE_KEY "" CACHE STRING "Engine database key, 64 hex digits (generated when empty)")
mark_as_advanced(KORVI_SERVICE_KEY_TEXT KORVI_ENVELOPE_KEY KORVI_DATABASE_KEY)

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

# korvi_check_hex_key(name hex [digits]): a key of `digits` hex digits, 64 unless given.
function(korvi_check_hex_key name hex)
    set(digits 64)
    if(ARGC GREATER 2)
        set(digits ${ARGV2})
    endif()
    string(LENGTH "${hex}" length)
    if(NOT hex MATCHES "^[0-9a-f]+$" OR NOT length EQUAL digits)
        message(FATAL_ERROR "The ${name} key must be ${digits} hex digits")
    endif()
endfunction()

# Keeps `text` as key file <name>, readable by its owner only.
function(korvi_write_key name text)
    file(WRITE ${KORVI_KEY_DIR}/${name}.key "${text}")
    file(CHMOD ${KORVI_KEY_DIR}/${name}.key PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

# korvi_build_key(name option out [digits]): key <name> of `digits` hex digits (64
# unless given) from its option, or from the build tree, generating it once.
function(korvi_build_key name option out)
    set(digits 64)
    if(ARGC GREATER 3)
        set(digits ${ARGV3})
    endif()
    set(file ${KORVI_KEY_DIR}/${name}.key)
    if(option)
        string(TOLOWER "${option}" hex)
        korvi_check_hex_key(${name} "${hex}" ${digits})
        korvi_write_key(${name} ${hex})
    elseif(NOT EXISTS ${file})
        korvi_random_hex(hex)
        string(SUBSTRING ${hex} 0 ${digits} hex)
        korvi_write_key(${name} ${hex})
    endif()
    file(READ ${file} hex)
    string(STRIP "${hex}" hex)
    set(${out} ${hex} PARENT_SCOPE)
endfunction()

# The service key text from its option, or from the build tree, generated once;
# the envelope key is its SHA-256 unless given itself. A given envelope key with
# no text leaves the tree without a service key text: none matches it.
function(korvi_service_keys out_envelope)
    set(file ${KORVI_KEY_DIR}/service.key)
    string(TOLOWER "${KORVI_ENVELOPE_KEY}" given)
    if(KORVI_SERVICE_KEY_TEXT)
        korvi_write_key(service "${KORVI_SERVICE_KEY_TEXT}")
    elseif(given)
        file(REMOVE ${file})
    elseif(NOT EXISTS ${file})
        korvi_random_hex(text)
        korvi_write_key(service ${text})
    endif()
    if(EXISTS ${file})
        file(READ ${file} text)
        string(SHA256 derived "${text}")
    endif()
    if(given)
        korvi_check_hex_key(envelope "${given}")
        if(derived AND NOT given STREQUAL derived)
            message(FATAL_ERROR "KORVI_ENVELOPE_KEY is not the SHA-256 of KORVI_SERVICE_KEY_TEXT: they name one key")
        endif()
        set(derived ${given})
    endif()
    korvi_write_key(envelope ${derived})
    set(${out_envelope} ${derived} PARENT_SCOPE)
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
korvi_service_keys(KORVI_ENVELOPE_KEY_HEX)
korvi_build_key(database "${KORVI_DATABASE_KEY}" KORVI_DATABASE_KEY_HEX)
korvi_masked_bytes(${KORVI_KEY_MASK_HEX} "0000000000000000000000000000000000000000000000000000000000000000" KORVI_KEY_MASK_BYTES)
korvi_masked_bytes(${KORVI_ENVELOPE_KEY_HEX} ${KORVI_KEY_MASK_HEX} KORVI_ENVELOPE_KEY_MASKED_BYTES)
korvi_masked_bytes(${KORVI_DATABASE_KEY_HEX} ${KORVI_KEY_MASK_HEX} KORVI_DATABASE_KEY_MASKED_BYTES)

# The stand-in reads the same envelope key from this file; the desktop program
# builds its key table from the service key text.
set(KORVI_ENVELOPE_KEY_FILE ${KORVI_KEY_DIR}/envelope.key)
set(KORVI_SERVICE_KEY_FILE ${KORVI_KEY_DIR}/service.key)
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_keys.h.in ${PROJECT_BINARY_DIR}/generated/korvi_build/build_keys.h @ONLY)
