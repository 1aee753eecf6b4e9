// The program's entry point: the framework owns it. Arguments are ignored.
#include "cwinapp.h"

int main() { return framework::RunApplication(); }
