# The fax hooks of examples/fax (POSIX shell scripts), called as mgetty-fax,
# HylaFAX's faxrcvd and efax's fax script call them, with the built
# pellucid. The expected headers carry the sending system's own address.
if(WIN32)
  set(faxhooks_test_skip ON)
else()
  set(faxhooks_test_dependencies pellucid)
  set(faxhooks_test_definitions
      PELLUCID_OWN_ZONE=${PELLUCID_OWN_ZONE_NUMBER}
      PELLUCID_OWN_NET=${PELLUCID_OWN_NET}
      PELLUCID_OWN_NODE=${PELLUCID_OWN_NODE})
endif()
