# The publication tests run the built programs many times, at once, killed
# at every call (strace), on small file systems and beside a mail processor
# (crashmail). POSIX only; each test is bounded in rounds and time.
set(publication_test_dependencies quorvel pellucid)
# The mail-processor test addresses packets from the sending system's own
# address, as the program was built with it.
set(publication_test_definitions
    PELLUCID_OWN_ZONE=${PELLUCID_OWN_ZONE_NUMBER}
    PELLUCID_OWN_NET=${PELLUCID_OWN_NET}
    PELLUCID_OWN_NODE=${PELLUCID_OWN_NODE})
