void main() {
    picture(0, 65535, 63489, 1985);
stop:
    goto stop;
}
