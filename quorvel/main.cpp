// quorvel: builds the colour display file DISPLAY\DIRSALL.BBS that lists
// the file areas the caller on line may see.
#include "textfile.h"

int main(int argc, char** argv) {
  rt::startRuntime(argc, argv);
  rt::halt(0);
}
