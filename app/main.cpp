/*
 * Turns the command line into options, then runs the game or returns the parser's exit code.
 */
#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
  app::Options options;
  if (int code = app::ParseOptions(argc, argv, options); code != app::kContinue) return code;
  return app::RunGame(options);
}
