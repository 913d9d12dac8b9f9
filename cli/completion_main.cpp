// Writes the bash completion from its template at build time:
//   almiko-cli-completion TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: almiko-cli-completion TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << cli::CompletionScript(text.str());
    if (!in || !out.flush()) {
        std::cerr << "almiko-cli-completion: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
