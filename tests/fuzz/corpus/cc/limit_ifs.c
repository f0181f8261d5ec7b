u32 x;
void main() {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
if (x < 1) {
x = 2;
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
