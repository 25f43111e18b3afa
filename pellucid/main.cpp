// pellucid: announces a received fax with one stored netmail message.
#include "textfile.h"

int main(int argc, char** argv) {
  rt::startRuntime(argc, argv);
  rt::halt(0);
}
