// Never sets up the video interface (so shows no frames) and never ends.
void main() {
stop:
    goto stop;
}
