# Sourced by the benchmarks that run servers: a CA, and a certificate for 127.0.0.1 it signed.
#   bench_make_certificates FOLDER   -> FOLDER/ca.pem, FOLDER/server.pem, FOLDER/server.key
bench_make_certificates() {
    (
        cd "$1"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
            -out ca.pem -days 2 -subj /CN=bench-ca 2>/dev/null
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key \
            -out server.csr -subj /CN=localhost 2>/dev/null
        echo "subjectAltName=IP:127.0.0.1" >ext.cnf
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
            -out server.pem -days 2 -extfile ext.cnf 2>/dev/null
    )
}
