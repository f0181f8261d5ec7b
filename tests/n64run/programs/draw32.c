void main() {
    picture(1, 4294967295, 4278190335, 16711935);
stop:
    goto stop;
}
