# Runs module_c_host on a fresh demo database.
# -DDEVDB=erp-devdb -DHOST=module_c_host -DLIBRARY=libsolicitacao_compra.so -DDATABASE=file
file(REMOVE ${DATABASE})
execute_process(COMMAND ${DEVDB} create ${DATABASE} --demo RESULT_VARIABLE created)
if(NOT created EQUAL 0)
  message(FATAL_ERROR "erp-devdb create failed (${created})")
endif()
execute_process(COMMAND ${HOST} ${LIBRARY} ${DATABASE} RESULT_VARIABLE result)
file(REMOVE ${DATABASE})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "module_c_host failed (${result})")
endif()
