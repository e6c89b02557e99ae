// Writes the sample reservoir of examples/reservoir/ (work in progress).
int main() { return 0; }
