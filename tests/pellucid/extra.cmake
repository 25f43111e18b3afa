# The tests build the expected headers with the sending system's own address,
# as the program was built with it.
set(pellucid_test_definitions
    PELLUCID_OWN_ZONE=${PELLUCID_OWN_ZONE_NUMBER}
    PELLUCID_OWN_NET=${PELLUCID_OWN_NET}
    PELLUCID_OWN_NODE=${PELLUCID_OWN_NODE})
