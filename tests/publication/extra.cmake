# The publication tests run the built programs many times, at once, killed
# at every call (strace), on small file systems and beside a mail processor
# (crashmail). POSIX only; each test is bounded in rounds and time.
set(publication_test_dependencies quorvel pellucid)
